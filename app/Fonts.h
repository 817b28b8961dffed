#pragma once

#include <QFont>
#include <QString>

namespace velmira {

// The face asked for by name first, then Japanese faces that a Linux desktop has, at
// 8.25 points and normal weight.
QFont japaneseFont(const QString& face);

}  // namespace velmira
