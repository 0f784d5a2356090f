#pragma once
// The baseline of every round trip: a bare loopback echo of the frame a trivial call sends, on
// its own thread, timed per round trip.
#include "BenchTiming.h"
#include "Dispatch.h"
#include "Socket.h"
#include "Wire.h"
#include <thread>

namespace bench {

class LoopbackEcho
{
public:
    // Echoes `frame`, or without one the frame of a trivial call.
    explicit LoopbackEcho(QByteArray frame = QByteArray())
        : m_frame(std::move(frame))
    {
        m_listener.listen(QString(), 0, nullptr);
        m_thread = std::thread([this] {
            wire::Socket s(m_listener.accept());
            QByteArray b;
            while (s.readFrame(b, 1 << 20, -1) == wire::Socket::Read::Ok)
                s.sendFrame(b);
        });
        m_client.connectTo(QStringLiteral("127.0.0.1"), m_listener.port(), 2000, nullptr);
        if (m_frame.isEmpty()) {
            wire::Call probe;
            probe.id = 1;
            probe.disp = disp::CheckServerEdition;
            probe.args = {QStringLiteral("MV"), 0};
            m_frame = wire::encode(probe);
        }
    }
    ~LoopbackEcho()
    {
        m_client.close();
        m_listener.close();
        m_thread.join();
    }

    // Microseconds per round trip, the best of `reps` runs of `calls` round trips.
    double roundTripUs(int calls, int reps = 3)
    {
        return bestUs(reps, [&] {
                   QByteArray b;
                   for (int i = 0; i < calls; ++i) {
                       m_client.sendFrame(m_frame);
                       m_client.readFrame(b, 1 << 20, -1);
                   }
               })
            / calls;
    }

private:
    QByteArray m_frame;
    wire::Listener m_listener;
    std::thread m_thread;
    wire::Socket m_client;
};

} // namespace bench
