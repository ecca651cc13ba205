/* A host program in plain C. Start Quorvel with "[HIDE] API[ON]", then:
 *
 *   example_host SETUP TABLE FIELD
 *
 * It runs the setup, prints one source field of each record, and ends Quorvel.
 * docs/host-protocol.md explains the messages. */

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "main/hostapi/qvhost.h"
#include "transport/vntrapi.h"

#define DELIM "\xCE"
#define SURR "\xA4"
#define CODE DELIM SURR "%d" SURR
#define ITEM DELIM "%s"

static uint32_t instance, own_socket;
static const char *table, *field;
static int started, succeeded, ended;

/* An answer to an event is sent synchronously, so that it is in before the handler returns. */
static uint32_t Send(uint32_t flags, const char* format, ...) {
  char text[1024];
  va_list items;
  va_start(items, format);
  vsnprintf(text, sizeof text, format, items);
  va_end(items);
  KXNETMSG message = {.destination = QV_SOCKET,
                      .priority = KXNET_MIN_PRIORITY,
                      .flags = flags,
                      .timeout = -1,
                      .length = strlen(text),
                      .data = text};
  return KXNETSEND(instance, own_socket, &message);
}

/* Receives events and replies alike. What it returns answers an event: 0 goes on. */
static uint32_t Receive(const KXNETREQUEST* request) {
  char text[1024];
  snprintf(text, sizeof text, "%.*s", (int)request->length, (const char*)request->data);

  if (strstr(text, SURR "APP_START" SURR) == text) {
    Send(0, "S" CODE ITEM, QV_EVENTREPLY, QV_MODULE_VERSION);
    started = 1;
  } else if (strstr(text, SURR "TRANSFERROW" SURR) == text) {
    Send(0, "R" CODE ITEM CODE ITEM CODE, QV_TABLEALIAS, table, QV_SETFIELDALIAS, field,
         QV_FIELDVALUE);
  } else if (strstr(text, SURR "RESULTS" SURR DELIM) == text) {
    puts(strchr(text, DELIM[0]) + 2); /* after the "C" or "N" that tells its type */
  } else if (strstr(text, SURR "APIERR" SURR) == text) {
    fprintf(stderr, "%s\n", strrchr(text, DELIM[0]) + 1);
  } else if (strstr(text, SURR "TRANSFEREND" SURR) == text) {
    succeeded = strstr(text, DELIM "SUCCESSFUL" DELIM) != NULL;
    return 1; /* no completion message */
  } else if (strstr(text, SURR "APP_END" SURR) == text) {
    ended = 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) return fputs("usage: example_host SETUP TABLE FIELD\n", stderr), 2;
  table = argv[2];
  field = argv[3];
  if (KXNETINITIALIZE(&instance) != 0 ||
      KXNETOPENSOCKET(instance, "example_host", (uintptr_t)Receive, &own_socket) != 0) {
    return 2;
  }

  for (int tries = 0; Send(0, "S" CODE, QV_CONNECT) != 0; ++tries) {
    if (tries == 1000) return fputs("Quorvel is not running.\n", stderr), 2;
    usleep(10000);
  }
  while (!started) VNTRDISPATCH(-1);

  /* Not synchronously: a host that waits for the run could send nothing during its events. */
  Send(SEND_ASYNC, "S" CODE ITEM CODE ITEM CODE ITEM, QV_RUNHIDE, "-1", QV_RUNCLOSE, "-1", QV_RUN,
       argv[1]);
  while (!ended) VNTRDISPATCH(-1);
  return succeeded ? 0 : 1;
}
