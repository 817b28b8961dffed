#pragma once

class QWidget;

namespace velmira {

// A windowless control (a label, an image) lies in its container's coordinates. Inside a
// picture box those start inside the frame, and the control shows only within the box's
// inner area: what lies over the frame is cut off. Call it when the control moves or
// changes size.
void clipToContainer(QWidget& control);

}  // namespace velmira
