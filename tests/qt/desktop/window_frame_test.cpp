// The main window's outer size counts the window manager's frame, which only
// a real window manager draws.
#include <QFile>
#include <QProcess>

#include "desktop_shell.h"

namespace tavlo::test {
namespace {

constexpr QSize kOuterSize(400, 300);

// Gives every window another frame: the window manager's theme changes and
// the running window manager reloads its configuration.
void changeFrameTheme(const QString& theme)
{
    QFile config(qEnvironmentVariable("TAVLO_OPENBOX_CONFIG"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(config.readAll());
    config.close();
    const qsizetype start = text.indexOf(QStringLiteral("<theme>"));
    const qsizetype name = text.indexOf(QStringLiteral("<name>"), start);
    const qsizetype end = text.indexOf(QStringLiteral("</name>"), name);
    ASSERT_TRUE(start >= 0 && name > start && end > name);
    text.replace(name + 6, end - name - 6, theme);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(text.toUtf8());
    config.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("openbox"), {QStringLiteral("--reconfigure")}), 0);
}

TEST_F(DesktopShellTest, OuterSizeIsFourHundredByThreeHundredFrameIncludedAndTheSmallest)
{
    EXPECT_TRUE(waitUntil([this] { return outerSize() == kOuterSize; }))
        << outerSize().width() << "x" << outerSize().height();

    // The user drags the window smaller than it may be: the window manager
    // asks, the window refuses.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowsize"),
                                                   QString::number(mainWindow()->winId()), QStringLiteral("200"),
                                                   QStringLiteral("150")});
    QTest::qWait(300);
    EXPECT_EQ(outerSize(), kOuterSize);

    // A frame of another height: the window keeps its outer size and its
    // smallest outer size.
    const QSize frame = outerSize() - mainWindow()->size();
    changeFrameTheme(QStringLiteral("Nightmare"));
    ASSERT_TRUE(waitUntil([&] { return outerSize() - mainWindow()->size() != frame; }));
    EXPECT_TRUE(waitUntil([this] { return outerSize() == kOuterSize; }))
        << outerSize().width() << "x" << outerSize().height();
    EXPECT_EQ(mainWindow()->minimumSize() + (outerSize() - mainWindow()->size()), kOuterSize);
    changeFrameTheme(QStringLiteral("Clearlooks"));
    ASSERT_TRUE(waitUntil([&] { return outerSize() - mainWindow()->size() == frame; }));
}

TEST_F(DesktopShellTest, AWindowTheUserEnlargedKeepsItsSizeWhenTheFrameChanges)
{
    mainWindow()->resize(600, 400);
    ASSERT_TRUE(waitUntil([this] { return mainWindow()->size() == QSize(600, 400); }));
    const QSize frame = outerSize() - mainWindow()->size();
    changeFrameTheme(QStringLiteral("Nightmare"));
    ASSERT_TRUE(waitUntil([&] { return outerSize() - mainWindow()->size() != frame; }));
    EXPECT_TRUE(waitUntil([this] {
        return mainWindow()->minimumSize() + (outerSize() - mainWindow()->size()) == kOuterSize;
    }));
    EXPECT_EQ(mainWindow()->size(), QSize(600, 400));
    changeFrameTheme(QStringLiteral("Clearlooks"));
    ASSERT_TRUE(waitUntil([&] { return outerSize() - mainWindow()->size() == frame; }));
}

}  // namespace
}  // namespace tavlo::test
