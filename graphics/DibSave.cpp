/*
 * Saves a bitmap as a BMP file by converting it to a file image and writing its file header and
 * the rest as two parts; 0 on null input or failed conversion.
 */
#include <cstdlib>

#include "graphics/DibConvert.h"
#include "sysutil/FileUtil.h"

int SaveBmp(const char* path, HANDLE handle) {
    if (!path || !handle)
        return 0;
    int length = 0;
    BYTE* image = ToBmpImage(handle, &length);
    if (!image)
        return 0;
    const DWORD header = sizeof(BITMAPFILEHEADER);
    int result = WriteFileInTwoParts(CString(path), image, header, image + header, static_cast<DWORD>(length) - header);
    std::free(image);
    return result;
}
