// The host's callback records: any bytes, as a message from the host carries them.
#include <cstdint>
#include <string>

#include "hostbridge/AdsMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hostbridge::CallBackJson rec;
  if (hostbridge::parseCallBackJson(text, rec)) {
    int32_t key = 0;
    (void)hostbridge::parsePlacementKey(rec.param, key);
  }
  return 0;
}
