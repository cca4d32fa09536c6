// A colour argument as one pixel of row-buffer samples.
#include <cstring>

#include "platform/samples.h"

extern "C" int FX_API PlatColorToSamples(void *buffer, uint32_t colour, int32_t bitsPerSample,
                                         int32_t pixelStep) {
    if (buffer == nullptr) return RC_NULL_ARGUMENT;
    if ((bitsPerSample != 8 && bitsPerSample != 16) || pixelStep < 1) return RC_BAD_PARAMETER;
    uint16_t pixel[4];
    fx::plat::ColourToPixel(colour, bitsPerSample, pixelStep, pixel);
    const int samples = pixelStep == 1 ? 1 : 3; // the buffer holds at most three
    for (int i = 0; i < samples; ++i) {
        if (bitsPerSample == 16) std::memcpy(static_cast<uint16_t *>(buffer) + i, &pixel[i], 2);
        else static_cast<uint8_t *>(buffer)[i] = static_cast<uint8_t>(pixel[i]);
    }
    return RC_SUCCESS;
}
