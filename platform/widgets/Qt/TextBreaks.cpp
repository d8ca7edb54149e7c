#include "TextBreaks.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace platform {

namespace {

// Between characters as the reader sees them: never inside a surrogate pair or before an accent.
QString breakAnywhere(const QString& run) {
    QString result;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        if (start > 0)
            result += AnywhereBreak;
        result += run.mid(start, end - start);
        start = end;
    }
    return result;
}

} // namespace

QString AllowBreaksInLongRuns(const QString& text, const QFontMetrics& metrics, int maxRunWidth) {
    QString result;
    qsizetype runStart = 0;
    const auto endRun = [&](qsizetype runEnd) {
        const QString run = text.mid(runStart, runEnd - runStart);
        result += metrics.horizontalAdvance(run) > maxRunWidth ? breakAnywhere(run) : run;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            endRun(i);
            result += text[i];
            runStart = i + 1;
        }
    }
    endRun(text.size());
    return result;
}

} // namespace platform
