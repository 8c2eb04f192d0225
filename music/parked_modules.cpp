// Heard modules rendered up to the timeline's steps behind the show.
#include "music/parked_modules.h"

#include <algorithm>

// Calling code and two worker threads share the slots under one lock and one condition variable.
// Park records the calls a slot's modules must have had, workers open and render those modules
// outside the lock, and Take moves a finished one out, which leaves the slot short and sets a
// worker going again. Drop joins the workers before anything else is changed, because they read
// the bytes and settings without the lock. Until Reset has started workers, Park does nothing.
void ParkedModules::Reset(std::vector<char> bytes, ModuleUse use, uint32_t rate, uint32_t chunkFrames) {
    Drop();
    bytes_ = std::move(bytes);
    use_ = use;
    rate_ = rate;
    chunkFrames_ = chunkFrames;
    stopping_ = false;
    for (size_t i = 0; i < Workers; ++i) workers_.emplace_back(&ParkedModules::Work, this);
}

void ParkedModules::Park(size_t slot, std::vector<uint32_t> renders) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (workers_.empty()) return;
        if (slots_.size() <= slot) slots_.resize(slot + 1);
        Slot& s = slots_[slot];
        // The same calls asked for again keep the modules already parked or in the making.
        if (s.asked && s.renders == renders) return;
        s.renders = std::move(renders);
        s.ready.clear();
        s.asked = true;
        s.failed = false;
    }
    changed_.notify_all();
}

bool ParkedModules::NextWanted(size_t* slot) const {
    // One at every slot before the spares, the earliest first: a seek there may
    // take it as the start of a later one.
    for (size_t wanted = 1; wanted <= Depth; ++wanted)
        for (size_t k = 0; k < slots_.size(); ++k) {
            const Slot& s = slots_[k];
            // Modules in the making count too, so two workers do not fill the same gap: with slots
            // 0 and 1 empty, one takes slot 0 and the other slot 1.
            if (s.asked && !s.failed && s.ready.size() + s.making < wanted) {
                *slot = k;
                return true;
            }
        }
    return false;
}

ParkedModule ParkedModules::Take(size_t slot, uint64_t ownBelowFrames) {
    ParkedModule taken;
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (slot >= slots_.size() || !slots_[slot].asked) return taken;
        auto nearest = [&]() -> Slot* {
            const std::vector<uint32_t>& wanted = slots_[slot].renders;
            // Counts down from `slot` to 0 without the unsigned index wrapping. An earlier slot
            // serves only if its calls begin the wanted ones, since the caller renders on from
            // there.
            for (size_t k = slot + 1; k-- > 0;) {
                const Slot& s = slots_[k];
                if (s.asked && !s.ready.empty() && s.renders.size() <= wanted.size() &&
                    std::equal(s.renders.begin(), s.renders.end(), wanted.begin()))
                    return &slots_[k];
            }
            return nullptr;
        };
        if (!nearest()) {
            // Rendered at once by the caller when that is quicker than waiting for a
            // worker that may be busy with a late step.
            uint64_t frames = 0;
            for (uint32_t n : slots_[slot].renders) frames += n;
            if (frames < ownBelowFrames) return taken;
        }
        // Waiting releases the lock and Park may resize the slots meanwhile, so the slot is looked
        // up afresh afterwards.
        changed_.wait(guard, [&] { return nearest() != nullptr || slots_[slot].failed || stopping_; });
        Slot* from = nearest();
        if (!from) return taken;
        taken.module = std::move(from->ready.back());
        from->ready.pop_back();
        taken.rendersDone = from->renders.size();
    }
    changed_.notify_all();  // its replacement
    return taken;
}

void ParkedModules::Drop() {
    {
        // Set under the lock, so that a worker between its test and its sleep cannot miss the
        // wake-up.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    slots_.clear();
}

void ParkedModules::Work() {
    std::vector<int16_t> scratch(2 * static_cast<size_t>(chunkFrames_));
    for (;;) {
        size_t slot = 0;
        std::vector<uint32_t> renders;
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [&] { return stopping_ || NextWanted(&slot); });
            if (stopping_) return;
            ++slots_[slot].making;
            // A copy, since Park may replace the slot's calls during the rendering.
            renders = slots_[slot].renders;
        }
        std::unique_ptr<openmpt::module> module;
        try {
            module = OpenModule(bytes_, use_, DiscardedLog());
        } catch (const std::exception&) {
        }
        for (size_t i = 0; module && i < renders.size(); ++i) {
            RenderDiscarded(*module, rate_, chunkFrames_, renders[i], scratch.data());
            // Looks at calls 0, 256, 512 and so on, so that Drop need not wait for a whole long
            // render.
            if ((i & 255) == 0) {
                std::lock_guard<std::mutex> guard(lock_);
                if (stopping_) return;
            }
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_) return;
            Slot& s = slots_[slot];
            --s.making;
            // A module whose calls Park has replaced meanwhile is let go; with `making` lowered,
            // the slot counts as short again.
            if (!module)
                s.failed = true;  // a seek there renders its own
            else if (s.renders == renders)
                s.ready.push_back(std::move(module));
        }
        changed_.notify_all();
    }
}
