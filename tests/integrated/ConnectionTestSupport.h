// Shared by the connection-list suites.
#pragma once

// Removes every registry entry the file-type registration writes (all three kinds).
void RemoveFileTypes();
