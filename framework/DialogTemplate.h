// Dialog templates in memory (DLGTEMPLATE and DLGTEMPLATEEX): splitting off the controls whose
// class is a class identifier ("{...}"), which the dialog manager cannot create, so that a
// control container can create them itself. Pure: no platform headers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One control taken out of a template. Position and size in dialog units.
struct CDialogClassIdControl {
    uint32_t id = 0;
    std::string classId; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as written in the template
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
};

// Parses the template of `size` bytes at `data` (DWORD-aligned) and writes to *stripped a copy
// without the class-id controls (item count adjusted, the other items unchanged and DWORD
// aligned), and to *removed those controls in template order. Returns false, leaving the outputs
// untouched, when the block is malformed or truncated.
bool SplitClassIdControls(const void* data, size_t size, std::vector<uint8_t>* stripped,
                          std::vector<CDialogClassIdControl>* removed);

// True when the block starts with the DLGTEMPLATEEX signature (version 1, 0xFFFF).
bool IsExtendedDialogTemplate(const void* data, size_t size);
