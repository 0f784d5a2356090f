// The one main() of every test program: an offscreen application, then GoogleTest.
#include "TestApplication.h"
#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

__attribute__((weak)) QApplication* MakeTestApplication(int& argc, char** argv) { return new QApplication(argc, argv); }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QApplication> app(MakeTestApplication(argc, argv));
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
