// The least a Qt Widgets program does to show a window of quillmark's size: the baseline its
// start-up is measured against.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.setFixedSize(195, 136);
    window.show();
    return app.exec();
}
