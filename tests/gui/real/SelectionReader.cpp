// Prints the X clipboard ("clipboard") or the primary selection ("primary") as another program
// would paste it, for real-dialog-test.sh.
#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const bool primary = argc > 1 && std::strcmp(argv[1], "primary") == 0;
  const QString text =
      QGuiApplication::clipboard()->text(primary ? QClipboard::Selection : QClipboard::Clipboard);
  std::fputs(text.toUtf8().constData(), stdout);
  return 0;
}
