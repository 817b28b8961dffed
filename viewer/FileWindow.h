#pragma once

#include <QIODevice>
#include <cstdint>

#include "viewer/LoadFailure.h"

namespace velmira {

// An open file shown to a general reader as a device that ends at a given length, however
// large the file: a reader that asks for everything gets no more than the picture can use.
// Reads give up once the cancel flag is raised.
class FileWindow : public QIODevice {
public:
    FileWindow(int descriptor, std::int64_t fileSize, std::int64_t length, const CancelFlag* cancel);

    void setLength(std::int64_t length) { length_ = length; }
    // True when a read stopped at the length while the file went on.
    bool stoppedShort() const { return stoppedShort_; }
    bool sawCancel() const { return sawCancel_; }
    bool readFailed() const { return readFailed_; }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maximum) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int descriptor_;
    std::int64_t fileSize_;
    std::int64_t length_;
    const CancelFlag* cancel_;
    std::int64_t offset_ = 0;
    bool stoppedShort_ = false;
    bool sawCancel_ = false;
    bool readFailed_ = false;
};

}  // namespace velmira
