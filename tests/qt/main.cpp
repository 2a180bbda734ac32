// Widget tests need a QApplication before any widget and after every widget: one for the run.
#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>

namespace {

QtMessageHandler standardHandler = nullptr;

// The offscreen platform says so for every raised or resized window; nothing to see there.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (standardHandler) standardHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  standardHandler = qInstallMessageHandler(QuietHandler);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  std::setlocale(LC_NUMERIC, "C");  // as the program does
  return RUN_ALL_TESTS();
}
