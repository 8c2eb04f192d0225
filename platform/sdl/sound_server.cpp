// Which sound server answers for SDL's PulseAudio driver, if any: the server's
// name, asked on a connection of the sound output's own.
#include "platform/sdl/sound_server.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/rtclock.h>

#include <cstring>

namespace {

struct Question {
    bool answered = false;  // the server's name came, or the connection ended
    bool failed = false;    // the connection failed or ended: no server to ask
    bool pipeWire = false;
};

// A failed query arrives with a null `info` and counts as answered, not PipeWire.
void TakeServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* question = static_cast<Question*>(data);
    question->pipeWire = info && info->server_name && std::strstr(info->server_name, "PipeWire");
    question->answered = true;
}

void FollowState(pa_context* context, void* data) {
    auto* question = static_cast<Question*>(data);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            if (pa_operation* asking = pa_context_get_server_info(context, TakeServerInfo, question))
                pa_operation_unref(asking);
            else
                question->answered = question->failed = true;
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            question->answered = question->failed = true;
            break;
        default:
            break;
    }
}

}  // namespace

SoundServerAnswer AskSoundServer(uint32_t timeoutMs) {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return SoundServerAnswer::None;
    Question question;
    bool connecting = false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "quillmoor-intro");
    if (context) {
        pa_context_set_state_callback(context, FollowState, &question);
        // No server is started for this: the show plays with the one that runs.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            connecting = true;
            const pa_usec_t deadline = pa_rtclock_now() + pa_usec_t{timeoutMs} * 1000;
            while (!question.answered) {
                const pa_usec_t now = pa_rtclock_now();
                if (now >= deadline || pa_mainloop_prepare(loop, static_cast<int>(deadline - now)) < 0 ||
                    pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                    break;
            }
        }
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (!connecting || question.failed) return SoundServerAnswer::None;
    if (!question.answered) return SoundServerAnswer::Silent;
    return question.pipeWire ? SoundServerAnswer::PipeWire : SoundServerAnswer::PulseAudio;
}
