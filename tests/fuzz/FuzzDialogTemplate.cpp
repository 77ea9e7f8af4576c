// The dialog-template splitter: a block is refused or split within its bounds, and splitting
// what it left takes nothing more out and changes nothing.
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "framework/DialogTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized heap copy (DWORD-aligned, as the splitter expects) catches over-reads.
    std::vector<uint8_t> exact(data, data + size);
    const void* block = exact.data();
    std::vector<uint8_t> stripped{0xAB};
    std::vector<CDialogClassIdControl> removed(1);
    if (!SplitClassIdControls(block, size, &stripped, &removed)) {
        FUZZ_CHECK(stripped.size() == 1 && stripped[0] == 0xAB && removed.size() == 1);
        return 0;
    }
    FUZZ_CHECK(stripped.size() <= size + 3);
    FUZZ_CHECK(IsExtendedDialogTemplate(block, size) == IsExtendedDialogTemplate(stripped.data(), stripped.size()));
    for (const CDialogClassIdControl& c : removed)
        FUZZ_CHECK(!c.classId.empty() && c.classId.front() == '{');
    std::vector<uint8_t> again = stripped;
    std::vector<uint8_t> twice;
    std::vector<CDialogClassIdControl> none;
    FUZZ_CHECK(SplitClassIdControls(again.data(), stripped.size(), &twice, &none));
    FUZZ_CHECK(none.empty() && twice == stripped);
    return 0;
}
