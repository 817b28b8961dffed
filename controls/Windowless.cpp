#include "controls/Windowless.h"

#include <QRegion>

#include "controls/PictureBox.h"

namespace velmira {

void clipToContainer(QWidget& control) {
    const auto* box = qobject_cast<const PictureBox*>(control.parentWidget());
    if (!box) {
        return;
    }
    const QRect inner(QPoint(PictureBox::kBorder, PictureBox::kBorder), box->innerSize());
    const QRect shown = control.rect() & inner.translated(-control.pos());
    if (shown == control.rect()) {
        control.clearMask();
    } else if (shown.isEmpty()) {
        // An empty mask would show all of it; a mask beside the control shows nothing.
        control.setMask(QRegion(-1, -1, 1, 1));
    } else {
        control.setMask(QRegion(shown));
    }
}

}  // namespace velmira
