#pragma once
// Deflates a PDF's page contents on a thread of its own while the next pages are painted
// (PdfTextWriter hands them over and writes what packed() gives). packed() waits for all of
// them and keeps the order they were given in.

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace printing {

class PagePacker {
public:
    PagePacker() = default;
    PagePacker(const PagePacker&) = delete;
    PagePacker& operator=(const PagePacker&) = delete;
    ~PagePacker() { packed(); }

    void add(QByteArray content);
    std::vector<QByteArray>& packed();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<size_t, QByteArray>> m_waiting;
    std::vector<QByteArray> m_packed;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace printing
