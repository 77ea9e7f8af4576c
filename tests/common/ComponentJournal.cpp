/*
 * Reads the component's journal through hooks looked up by name, splits it into lines, and filters
 * out events and dialogs to leave the calls. Each function returns empty or does nothing when the
 * hook is not found.
 */
#include "ComponentJournal.h"

#include <windows.h>

#include "component/NerixHooks.h"

std::vector<std::string> JournalLines() {
    std::vector<std::string> lines;
    auto read = NerixHook<PFN_NerixHookReadJournal>("NerixHookReadJournal");
    if (!read)
        return lines;
    // The size from the call with a null buffer counts a terminator; the second call fills the
    // string, and the resize drops that terminator.
    std::string text(static_cast<size_t>(read(nullptr, 0)), '\0');
    read(&text[0], static_cast<int>(text.size()));
    text.resize(text.empty() ? 0 : text.size() - 1);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> JournalCalls() {
    std::vector<std::string> calls;
    for (const std::string& line : JournalLines())
        if (line.find(" => ") == std::string::npos && line.find(" [") == std::string::npos)
            calls.push_back(line);
    return calls;
}

void ClearJournal() {
    if (auto clear = NerixHook<PFN_NerixHookClearJournal>("NerixHookClearJournal"))
        clear();
}
