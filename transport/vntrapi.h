/* VNTRAPI, the Vantrel transport: the programs of one user on one machine exchange messages through
 * named sockets. This header is plain C.
 *
 * A task (a process) has one net instance, which owns its sockets and lasts until the task ends. A
 * forked child starts without one. Call the library from one thread. Messages are delivered only
 * inside VNTRDISPATCH and while a synchronous KXNETSEND waits; a notify target may call any
 * function here. */

#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Codes. 0 is success. Those that the library never produces are there for a bridge to answer. */
enum {
  KXERR_SYSTEM = 20000,
  KXERR_MEMORY = 20001,
  KXERR_START_PROGRAM = 20002,
  KXERR_NODE_NAME_QUERY = 20500,
  KXERR_ABORTED = 20501,
  KXERR_NOT_PROCESSED = 20502,
  KXERR_NO_INSTANCE = 20503,
  KXERR_DUPLICATE_SOCKET = 20504,
  KXERR_NO_SOCKET = 20505,
  KXERR_NO_CONVERSATION = 20506,
  KXERR_QUEUE_EMPTY = 20507,
  KXERR_TASK_INFORMATION = 20508,
  KXERR_OBJECT_CLASS = 20509,
  KXERR_TIMEOUT = 20510,
  KXERR_NO_CONNECTION = 20511,
  KXERR_BAD_PRIORITY = 20512,
  KXERR_BAD_TIMEOUT = 20513,
  KXERR_BAD_LENGTH = 20514,
  KXERR_BAD_POINTER = 20515,
  KXERR_SESSION_NUMBER = 20516,
  KXERR_REMOTE_RESOURCES = 20517,
  KXERR_SESSION_CLOSED = 20518,
  KXERR_COMMAND_CANCELED = 20519,
  KXERR_NO_ANSWER = 20523,
  KXERR_UNKNOWN_NODE = 20524,
  KXERR_TOO_MANY_COMMANDS = 20525,
  KXERR_ADAPTER = 20526,
  KXERR_PENDING = 20528,
  KXERR_POST = 20529,
  KXERR_BRIDGE = 20530,
  KXERR_HOOKS = 20531,
  KXERR_OBJECT_WINDOW = 20532,
  KXERR_STRING_HANDLE = 20533,
  KXERR_REGISTER_SERVICE = 20534,
  KXERR_DISCONNECTED = 20535,
  KXERR_DEST_MISSING = 20536,
  KXERR_DEST_BLANK = 20537,
  KXERR_DEST_SEPARATOR = 20538,
  KXERR_NODE_LENGTH = 20539,
  KXERR_NAME_MISSING = 20540,
  KXERR_NAME_LENGTH = 20541,
  KXERR_NAME_SEPARATOR = 20542,
  KXERR_NAME_BLANK = 20543,
  KXERR_TERMINATED = 20544,
  KXERR_DAEMON = 20545
};

enum {
  KXNET_MAX_NAME = 40,
  KXNET_MAX_NODE = 14,
  KXNET_MIN_PRIORITY = 100, /* the most urgent */
  KXNET_MAX_PRIORITY = 32767,
  KXNET_MAX_LENGTH = 64000,
  KXNET_MAX_BROADCAST_LENGTH = 256,
  KXNET_NO_TIMEOUT = -1
};

/* Whose messages an instance accepts. In any other mode it accepts none. */
enum {
  MODE_DEFAULT = 0, /* from MODE_DEFAULT and MODE_SERVER */
  MODE_SERVER = 1,  /* from all */
  MODE_CLIENT = 2   /* from MODE_SERVER */
};

enum {
  SEND_QUEUED = 1,        /* the message waits at its socket for KXNETRECEIVE */
  SEND_START_PROGRAM = 2, /* first start the program that is named like the destination */
  SEND_ASYNC = 4,         /* do not wait for a reply */

  /* Set by the library. */
  MSG_FROM_CLIENT = 0x10000,
  MSG_BROADCAST = 0x20000,
  MSG_ANSWERED = 0x40000 /* after a synchronous send: the result is the receiver's reply */
};

#define KXNET_MAGIC 0xFFEEFFEEu
#define KXNET_VERSION 0x0100

#pragma pack(push, 1)

/* What to send. For a broadcast KXNETSEND changes the flags to those it has used. */
typedef struct KXNETMSG {
  const char* destination; /* a socket name, \\node\socket, or \\*\socket for a broadcast */
  uint32_t flags;
  uint16_t priority;
  int32_t timeout; /* in milliseconds, for a synchronous send */
  uint32_t reserved;
  uint32_t length;
  const void* data;
} KXNETMSG;

/* The 106 bytes that travel in front of a message's data. */
typedef struct KXNETHEADER {
  uint32_t magic;
  uint16_t version;
  char sender[KXNET_MAX_NAME + 1];
  char destination[KXNET_MAX_NAME + 1];
  uint32_t flags;
  uint16_t priority;
  int32_t timeout;
  uint32_t mode;
  uint32_t length;
} KXNETHEADER;

/* What a notify target receives. The pointers are valid until it returns. */
typedef struct KXNETREQUEST {
  const char* sender;
  uint32_t length;
  const void* data;
} KXNETREQUEST;

#pragma pack(pop)

/* A notify target is the address of such a function, which returns the reply, or a window. */
typedef uint32_t (*KXNETNOTIFY)(const KXNETREQUEST* request);

/* A window is a procedure with a context, under a handle from 1 to 65535. It shows nothing. */
typedef uint32_t (*VNTRWNDPROC)(void* context, uint32_t message, uintptr_t word, void* parameter);

enum {
  WM_KXNET_EXECUTE = 0xC001, /* for the object window */
  WM_KXNET_QUEUED = 0xC002,  /* for the object window */
  /* The parameter is a KXNETREQUEST, and the result the reply. */
  WM_KXNET_REQUEST = 0xC003,
  /* A synchronous send from the window's socket is waiting: time to serve the program's own events.
   * It comes every 25 ms for as long as the result is not 0. */
  WM_KXNET_WAITING = 0xC004
};

#pragma GCC visibility push(default)

/* Instances and sockets. */
uint32_t KXNETINITIALIZE(uint32_t* instance);
uint32_t KXNETQUERYINSTANCE(int32_t task); /* the instance of that process, or 0 */
uint32_t KXNETSETMODE(uint32_t instance, uint16_t mode);
uint32_t KXNETOPENSOCKET(uint32_t instance, const char* name, uintptr_t notify, uint32_t* socket);
/* With `terminate`, closing the last socket also does KXNETTERMINATE. */
void KXNETCLOSESOCKET(uint32_t instance, uint32_t socket, uint16_t terminate);
/* Until the next KXNETINITIALIZE, synchronous sends give up waiting with KXERR_TERMINATED. */
void KXNETTERMINATE(uint32_t instance);

/* A synchronous send returns the receiver's reply. Before it does, it delivers every message that
 * was sent ahead of the reply; those sent after it wait for the next dispatch. An asynchronous
 * message is with the receiver when the call returns, so its sender may end at once.
 * A reply may be any number, a code among them, so the send sets MSG_ANSWERED in the message's
 * flags when the result is one, and clears it when the result is the code of a failure. */
uint32_t KXNETSEND(uint32_t instance, uint32_t socket, KXNETMSG* message);
/* Takes the most urgent message off the socket's queue, for the next dispatch to deliver. */
uint32_t KXNETRECEIVE(uint32_t instance, uint32_t socket);

/* For the program's own loop; both give -1 without an instance. The descriptor is readable while
 * there is something to dispatch. VNTRDISPATCH waits up to the time-out (-1 is no limit) for a
 * message, delivers what has arrived, and says how many messages it delivered or queued. */
int VNTRDESCRIPTOR(void);
int VNTRDISPATCH(int timeout_ms);

uint16_t VNTRCREATEWINDOW(VNTRWNDPROC procedure, void* context); /* 0 on failure */
void VNTRDESTROYWINDOW(uint16_t window);

/* Names. Parts that are too long are cut, so a destination needs 58 bytes, a node 15 and a socket
 * name 41. SPLITSOCKETNAME skips an output that is null. */
uint32_t VALIDATESOCKETNAME(const char* name);
uint32_t VALIDATEDEST(const char* destination);
char* MAKESOCKETNAME(char* destination, const char* node, const char* socket);
void SPLITSOCKETNAME(const char* destination, char* node, char* socket);

/* The code for a DDE error number. */
uint32_t MAPERROR(uint16_t dde_error);

/* The library's own callbacks. A program has no need to call them. */
enum { KXNET_NOTIFY_TASK_EXIT = 5, KXNET_FILTER_DDE_WAIT = 0x8001 };
void DDECALLBACK(void* instance, void* transaction);
uint32_t OBJWINPROC(void* instance, uint32_t message, uintptr_t socket, void* posted);
uint32_t MSGFILTERHOOK(int code, uintptr_t notify);
int NOTIFYCALLBACK(uint16_t notification, uint32_t data);
void FAULTHANDLER(int signal);
int FAULTCALLBACK(void);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif
