/*
 * Maps each thread-end slot onto a pthread key. Create registers the clean-up as the key's
 * destructor, and get and set use the calling thread's value. The static_assert guarantees a key
 * fits into a slot.
 */
#include "vcl/rtl/OsThreadEndSlot.h"

#include <pthread.h>

namespace os {

static_assert(sizeof(pthread_key_t) <= sizeof(ThreadEndSlot));

bool ThreadEndSlotCreate(ThreadEndSlot& slot, ThreadEndCleanUp cleanUp) {
  pthread_key_t key;
  if (pthread_key_create(&key, cleanUp) != 0) return false;
  slot = static_cast<ThreadEndSlot>(key);
  return true;
}

void* ThreadEndSlotGet(ThreadEndSlot slot) noexcept { return pthread_getspecific(static_cast<pthread_key_t>(slot)); }

bool ThreadEndSlotSet(ThreadEndSlot slot, void* value) noexcept {
  return pthread_setspecific(static_cast<pthread_key_t>(slot), value) == 0;
}

}  // namespace os
