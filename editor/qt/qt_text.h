#pragma once
// The model keeps texts as UTF-8 bytes; Qt shows QStrings. These are the only crossings.
#include <QString>

#include <string>

namespace pakmor_qt {

inline QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

inline std::string ToBytes(const QString& s) {
  const QByteArray b = s.toUtf8();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}  // namespace pakmor_qt
