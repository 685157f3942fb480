// A window that drags files, for the tests that drop them on a window as a
// file manager would: pressing the mouse in it starts a drag of the files
// named on its command line (XDND on the test's display). It never outlives
// its parent, nor a minute.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <sys/prctl.h>
#include <csignal>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {
        setWindowTitle("drag source");
        resize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(files_);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QList<QUrl> files_;
};

}  // namespace

int main(int argc, char** argv) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QApplication application(argc, argv);
    QList<QUrl> files;
    for (int i = 1; i < argc; ++i) files.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    DragSource source(files);
    source.move(700, 40);
    source.show();
    QTimer::singleShot(60000, &application, &QApplication::quit);
    return application.exec();
}
