// The least a Qt Widgets program does to show a window of quillmark's size: the baseline its
// start-up is measured against. Built a second time with one captioned button, to tell the cost
// that any window with text pays (the font database is set up on the first text) from the cost
// that is quillmark's own.

#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.setFixedSize(195, 136);
#ifdef BARE_WINDOW_WITH_TEXT
    QPushButton button("Open", &window);
    button.setGeometry(8, 8, 177, 57);
#endif
    window.show();
    return app.exec();
}
