#pragma once
// The interface shows text in Unicode; the program keeps it in 1251.
#include <QString>
#include <string>

#include "base/cp1251.h"

namespace kestrix::ui {

inline QString FromCp1251(const std::string& text) {
  return QString::fromStdString(Cp1251ToUtf8(text));
}
inline std::string ToCp1251(const QString& text) {
  return Utf8ToCp1251(text.toStdString());
}

}  // namespace kestrix::ui
