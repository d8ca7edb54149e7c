// Runs the window tests on Qt's offscreen platform, with an application object like the program's,
// and keeps what Qt writes (runtime files, the file dialog's settings) in a folder of its own.

#include "platform/widgets/Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    const QByteArray runtime = (home.path() + "/runtime").toLocal8Bit();
    const QByteArray config = (home.path() + "/config").toLocal8Bit();
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    setenv("XDG_CONFIG_HOME", config.constData(), 1);
    platform::TApplication application(argc, argv);
    platform::Application->Initialize();
    return RUN_ALL_TESTS();
}
