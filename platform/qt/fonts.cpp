#include "fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace tavlo::platform {

namespace {

int currentZoom = 100;

}  // namespace

void setZoomPercent(int percent) { currentZoom = percent; }

int zoomPercent() { return currentZoom; }

void installFontSubstitutes()
{
    // The first of these that is installed wins; setup installs IPAPGothic.
    const QStringList gothics = {"IPAPGothic", "VL PGothic", "Noto Sans CJK JP", "IPAGothic"};
    for (const QString& face : {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic")}) {
        QFont::insertSubstitutions(face, gothics);
    }
}

}  // namespace tavlo::platform
