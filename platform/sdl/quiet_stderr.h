// Silences standard error for the lifetime of the object: SDL's video and sound
// back ends probe noisily there (Wayland without a session, ALSA without a card),
// while the show tells the user once, in its own words, what could not be opened.
#pragma once

class QuietStandardError {
  public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_;  // the real standard error, or -1 when it could not be kept
};
