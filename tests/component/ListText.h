// A list file's text for the list control's tests: record lines in the plain form, one per
// host, each with the tag of its position.
#pragma once
#include <string>
#include <utility>
#include <vector>

std::string ListText(const std::vector<std::pair<std::string, std::string>>& hostsAndPasswords);
