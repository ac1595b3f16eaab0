/*
 * Shows a TimeCounter's count in a text until halted; each Begin stops the old counter and makes a
 * new one.
 */
#include "race/RaceClock.h"

#include "race/TimeCounter.h"
#include "ui/Text.h"

void RaceClock::Begin() {
    if (counter_) counter_->Stop();
    counter_ = std::make_shared<TimeCounter>([] {}, limit, 0, realTime);
    counter_->Start(true);
    // Cleared before Update, which does nothing while halted_ is set; for the same reason Halt
    // sets it only after its own Update.
    halted_ = false;
    Update();
}

void RaceClock::Halt() {
    if (!counter_) return;
    // The text stays at the count when halted (the tick under way still lands).
    Update();
    counter_->Pause();
    halted_ = true;
}

bool RaceClock::running() const { return counter_ && !halted_; }

int RaceClock::count() const { return counter_ ? counter_->incr : 0; }

void RaceClock::Update() {
    if (!counter_ || halted_) return;
    if (ui::Text* t = text.get()) t->text = counter_->Output(TimeCounter::Format::minsecs);
}

void RaceClock::OnDestroy() {
    if (counter_) counter_->Stop();
    counter_.reset();
}
