/*
 * Compresses blocks of bytes on one worker thread, which the first add() starts. A block gets its
 * result slot when it is queued, which fixes the order of the results.
 */
#include "platform/print/PagePacker.h"

#include "platform/richtext/Compression.h"

namespace printing {

void PagePacker::add(QByteArray content) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    m_packed.emplace_back();
    m_waiting.emplace_back(m_packed.size() - 1, std::move(content));
    m_wake.notify_one();
}

std::vector<QByteArray>& PagePacker::packed() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_wake.notify_one();
    }
    if (m_thread.joinable()) m_thread.join();
    return m_packed;
}

void PagePacker::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_done || !m_waiting.empty(); });
        // m_done alone does not end the loop: blocks still waiting are packed first.
        if (m_waiting.empty()) return;
        auto [index, content] = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Unlocked, so add() need not wait for the compression. m_packed may reallocate meanwhile,
        // hence the index instead of a reference.
        lock.unlock();
        // The page's own bytes go as soon as they are packed: a long job keeps only one.
        QByteArray packed = richtext::Compression::compress(content);
        content = QByteArray();
        lock.lock();
        m_packed[index] = std::move(packed);
    }
}

}  // namespace printing
