/*
 * Maps handles to living areas: the constructor enters each area and the destructor removes it, so
 * fromHandle gives null afterwards.
 */
#include "controls/VideoArea.h"

#include <QHash>

namespace velmira {

namespace {

QHash<std::int32_t, VideoArea*>& registry() {
    static QHash<std::int32_t, VideoArea*> areas;
    return areas;
}

std::int32_t nextHandle() {
    static std::int32_t handle = 0x10000;
    // Steps before returning, so the first handle is 0x10004.
    return handle += 4;
}

}  // namespace

VideoArea::VideoArea() : handle_(nextHandle()) {
    registry().insert(handle_, this);
}

VideoArea::~VideoArea() {
    registry().remove(handle_);
}

VideoArea* VideoArea::fromHandle(std::int32_t handle) {
    return registry().value(handle, nullptr);
}

}  // namespace velmira
