/* A host in plain C. It sends every message back and replies with its length, until one says "end".
 * It leaves its socket open when it ends. */

#include <poll.h>
#include <string.h>

#include "transport/vntrapi.h"

static uint32_t instance;
static uint32_t handle;
static int ended;

static uint32_t Echo(const KXNETREQUEST* request) {
  KXNETMSG echo = {.destination = request->sender,
                   .flags = SEND_ASYNC,
                   .priority = KXNET_MIN_PRIORITY,
                   .length = request->length,
                   .data = request->data};
  const uint32_t code = KXNETSEND(instance, handle, &echo);
  ended = request->length == 3 && memcmp(request->data, "end", 3) == 0;
  return code ? code : request->length;
}

int main(void) {
  if (KXNETINITIALIZE(&instance) != 0) return 1;
  if (KXNETOPENSOCKET(instance, "echo_host", (uintptr_t)Echo, &handle) != 0) return 2;
  struct pollfd input = {.fd = VNTRDESCRIPTOR(), .events = POLLIN};
  while (!ended && poll(&input, 1, 60000) == 1) VNTRDISPATCH(0);
  return ended ? 0 : 3;
}
