#include "desktop.h"

#include <QProcess>
#include <QStringList>
#include <QTest>

namespace tavlo::test {

namespace {

// xdotool talks to the X server through its test extension, so the events
// reach the toolkit exactly as a real keyboard's and mouse's do.
void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

}  // namespace

void pressKeys(const QString& keys)
{
    QStringList arguments = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")};
    arguments += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    xdotool(arguments);
}

void typeText(const QString& text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void clickAt(QPoint global, int button)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QString::number(button)});
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

}  // namespace tavlo::test
