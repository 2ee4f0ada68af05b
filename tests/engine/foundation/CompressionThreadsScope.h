// The number of threads the engine codes and decodes compressed bodies with, set for one scope: a save
// on more than one thread writes a large body in pieces, on one thread as one stream.
#pragma once
#include "engine/foundation/SQLMemSettings.h"

class CompressionThreadsScope {
 public:
  explicit CompressionThreadsScope(Integer threads) : before_(CompressionThreads) { CompressionThreads = threads; }
  ~CompressionThreadsScope() { CompressionThreads = before_; }
  CompressionThreadsScope(const CompressionThreadsScope&) = delete;
  CompressionThreadsScope& operator=(const CompressionThreadsScope&) = delete;

 private:
  Integer before_;
};
