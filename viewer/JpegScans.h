#pragma once

#include <cstdint>
#include <vector>

namespace velmira {

// One component of a JPEG frame as the decoder sees it: its identifier in the scan headers
// and the number of 8 × 8 blocks it has.
struct JpegComponent {
    int id = 0;
    std::int64_t blocks = 0;
};

// What the scans of a JPEG file ask of a decoder: how many there are, and how many blocks
// they cover all told (a block is visited once in every scan that names its component).
struct JpegScanWork {
    int scans = 0;
    std::int64_t blocks = 0;
};

// Walks the markers of the JPEG in the open file up to its end marker, without decoding,
// and adds up its scans. Stops counting once the scans pass stopAtScans or their blocks
// stopAtBlocks, so that a file of millions of scans is not read to its end.
JpegScanWork countJpegScans(int descriptor, std::int64_t fileSize,
                            const std::vector<JpegComponent>& components, int stopAtScans,
                            std::int64_t stopAtBlocks);

}  // namespace velmira
