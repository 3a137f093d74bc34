// SPDX-License-Identifier: LicenseRef-Proprietary
// An analysis worker that speaks the protocol but does what the file it is asked about says:
// "abort" aborts, "hang" never answers, "noise" floods standard error, "garbage" answers bytes
// that are no frame, "exit" ends after the request, "threads" answers the OpenMP thread limit
// it was started with; any other text comes back as the record's text. Before acting it creates "<file>.started", so a
// test knows the request arrived.

#include "app/core/content_analyzer/analysis_protocol.h"
#include "app/core/platform/worker_channel.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace ordivane;
namespace protocol = analysis_protocol;

int main() {
    const int channel = platform::claim_worker_output();
    std::string buffer;
    char chunk[4096];
    for (;;) {
        const std::size_t got = platform::read_worker_input(chunk, sizeof chunk);
        if (got == 0) {
            return 0;
        }
        buffer.append(chunk, got);
        protocol::Frame frame;
        while (protocol::take_frame(buffer, frame) == protocol::Take::frame) {
            if (frame.kind != protocol::FrameKind::analyze) {
                continue;
            }
            const QString path = protocol::decode_request(frame.payload).value_or(protocol::AnalysisRequest{}).path;
            QFile file(path);
            const QByteArray command = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
            QFile(path + QStringLiteral(".started")).open(QIODevice::WriteOnly);
            if (command == "abort") {
                std::abort();
            } else if (command == "hang") {
                for (;;) {
                    std::this_thread::sleep_for(std::chrono::hours(1));
                }
            } else if (command == "noise") {
                // Lines in large writes: one write per line takes seconds a megabyte under Wine.
                std::string lines;
                for (int i = 0; i < 320; ++i) {
                    lines += std::string(200, 'x') + '\n';
                }
                for (;;) {
                    std::fwrite(lines.data(), 1, lines.size(), stderr);
                }
            } else if (command == "exit") {
                return 3;
            }
            std::string answer;
            if (command == "threads") {
                AnalysisRecord record;
                record.content_text = QString::fromLocal8Bit(qgetenv("OMP_THREAD_LIMIT"));
                answer = protocol::frame(protocol::FrameKind::record, protocol::encode_record(record));
            } else if (command == "garbage") {
                answer = std::string("\x7f\x01\x02\x03?not a frame", 17);
            } else {
                AnalysisRecord record;
                record.content_text = QString::fromUtf8(command);
                answer = protocol::frame(protocol::FrameKind::log,
                                         protocol::encode_log(2, "asked about " + command.toStdString())) +
                         protocol::frame(protocol::FrameKind::record, protocol::encode_record(record));
            }
            if (!platform::write_worker_output(channel, answer.data(), answer.size())) {
                return 0;
            }
        }
    }
}
