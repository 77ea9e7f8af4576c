/*
 * Builds list-file text in which each host and password pair becomes one plain-form record line
 * with transport 1 and quality 0, ending in CR LF, tagged with its position's tag.
 */
#include "ListText.h"

#include <gtest/gtest.h>

#include "records/ConnectionRecord.h"

std::string ListText(const std::vector<std::pair<std::string, std::string>>& hostsAndPasswords) {
    std::string text;
    uint32_t tag = kRecordTagSeed;
    for (const auto& entry : hostsAndPasswords) {
        tag = NextRecordTag(tag);
        ConnectionRecord r;
        r.host = entry.first.c_str();
        r.password = entry.second.c_str();
        r.transport = 1;
        r.quality = 0;
        CString line;
        // A failure is reported with the host's name, and the loop still goes on.
        EXPECT_TRUE(EncodeRecordLine(r, tag, "", line)) << entry.first;
        text += line.Str() + "\r\n";
    }
    return text;
}
