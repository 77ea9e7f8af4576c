// Counting the process's GDI objects for leak tests. GetGuiResources answers 0 under Wine, so the
// count comes from the GDI shared handle table that the process environment block points to.
#pragma once

namespace testing_gdi {

// Number of live GDI objects of this process (-1 when the table cannot be found).
int CountGdiObjects();

// Creates and deletes what the first device-context use leaves behind, so that later counts
// measure only the code under test.
void WarmUpGdi();

} // namespace testing_gdi
