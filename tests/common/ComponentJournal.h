// What the programs called on the Nerix.ocx controls, read from the component's journal.
#pragma once
#include <string>
#include <vector>

// Every journal line (calls, events " => ", dialogs " ["), oldest first; empty while the
// component is not loaded.
std::vector<std::string> JournalLines();
// The calls only, whole lines ("Viewer#1 Connect(TRUE)").
std::vector<std::string> JournalCalls();
void ClearJournal();
