// Dropped files: an event filter on the client widget of each window that accepts them turns the
// window system's drop into a drop record and a queued WM_DROPFILES.
#include "platform/os_drop.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os_window_qt.h"

struct os_drop_record {
    std::vector<std::string> paths;
    os_point point;
};

namespace {

// Local files of the drag, or none.
std::vector<std::string> local_paths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// A file dragged out: its URL list is made when a target first asks for it.
class OutgoingFile : public QMimeData {
public:
    OutgoingFile(os_drag_provide_fn provide, void* context) : provide_(provide), context_(context) {}

    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    bool hasFormat(const QString& mime) const override { return mime == QLatin1String("text/uri-list"); }

    // The URL list, written on first use; empty when the file could not be made.
    QByteArray uri_list() const
    {
        if (!asked_) {
            asked_ = true;
            std::vector<char> path(4096);
            if (provide_(context_, path.data(), path.size()))
                list_ = QUrl::fromLocalFile(QString::fromLocal8Bit(path.data())).toEncoded() + "\r\n";
        }
        return list_;
    }

protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override
    {
        if (mime != QLatin1String("text/uri-list")) return {};
        return uri_list();
    }

private:
    os_drag_provide_fn provide_;
    void* context_;
    mutable bool asked_ = false;
    mutable QByteArray list_;
};

os_drag_out_hook drag_out_hook = nullptr;

class DropFilter : public QObject {
public:
    DropFilter(os_hwnd window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            if (local_paths(enter->mimeData()).empty()) return false;
            enter->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove: {
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<std::string> paths = local_paths(drop->mimeData());
            if (paths.empty()) return false;
            const QPoint at = drop->position().toPoint();
            std::vector<const char*> names;
            for (const std::string& path : paths) names.push_back(path.c_str());
            os_drop_simulate(window_, names.data(), static_cast<int>(names.size()), os_point{at.x(), at.y()});
            drop->acceptProposedAction();
            return true;
        }
        default: return false;
        }
    }

private:
    os_hwnd window_;
};

}  // namespace

void os_drag_accept_files(os_hwnd window, bool accept)
{
    os_window* record = os_window_record(window);
    if (!record || !record->client) return;
    QWidget* client = record->client;
    auto* filter = client->findChild<DropFilter*>(QString(), Qt::FindDirectChildrenOnly);
    if (accept && !filter) client->installEventFilter(new DropFilter(window, client));
    if (!accept && filter) delete filter;
    client->setAcceptDrops(accept);
}

int os_drag_count(os_hdrop drop) { return drop ? static_cast<int>(drop->paths.size()) : 0; }

int os_drag_query_file(os_hdrop drop, int index, char* out, size_t size)
{
    if (!drop || index < 0 || index >= static_cast<int>(drop->paths.size())) return -1;
    const std::string& path = drop->paths[static_cast<size_t>(index)];
    if (!out) return static_cast<int>(path.size());
    if (path.size() + 1 > size) return -1;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<int>(path.size());
}

bool os_drag_query_point(os_hdrop drop, os_point* out_point)
{
    if (!drop) return false;
    *out_point = drop->point;
    return true;
}

void os_drag_finish(os_hdrop drop) { delete drop; }

bool os_drop_simulate(os_hwnd window, const char* const* paths, int count, os_point point)
{
    auto* drop = new os_drop_record{{}, point};
    for (int i = 0; i < count; ++i) drop->paths.emplace_back(paths[i]);
    if (os_post_message(window, WM_DROPFILES, reinterpret_cast<os_wparam>(drop), 0)) return true;
    delete drop;
    return false;
}

bool os_drag_file_out(os_hwnd window, os_drag_provide_fn provide, void* context)
{
    os_window* record = os_window_record(window);
    if (!record || !record->client) return false;
    auto* data = new OutgoingFile(provide, context);
    if (drag_out_hook) {
        const QByteArray list = data->uri_list();
        delete data;
        return drag_out_hook(window, list.constData());
    }
    // A drag must start while the button that began it is down; released already, it would wait
    // for a click that means something else.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        delete data;
        return false;
    }
    auto* drag = new QDrag(record->client);
    drag->setMimeData(data);
    // Qt lets the drag go itself: on some systems only once the target has taken the data, after
    // this returns.
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    return action == Qt::CopyAction;
}

os_drag_out_hook os_set_drag_out_hook(os_drag_out_hook hook)
{
    os_drag_out_hook previous = drag_out_hook;
    drag_out_hook = hook;
    return previous;
}
