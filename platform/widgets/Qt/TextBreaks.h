#pragma once

#include <QString>

class QFontMetrics;

namespace platform {

// The invisible mark that lets a line break where it stands (U+200B ZERO WIDTH SPACE).
inline constexpr QChar AnywhereBreak = QChar(0x200B);

// Lets each run of text without spaces that is wider than maxRunWidth (a deep path, a long
// address) break between any two characters, by putting AnywhereBreak between them; other text
// is left alone. Qt wraps text only at spaces, so such a run would otherwise widen its box.
QString AllowBreaksInLongRuns(const QString& text, const QFontMetrics& metrics, int maxRunWidth);

} // namespace platform
