"""ctypes_host.py LIBRARY [TEXT DESTINATION]: sends the text and prints what comes of it."""
import ctypes
import sys
from ctypes import POINTER, byref, c_char_p, c_int32, c_uint16, c_uint32, c_void_p


class KXNETMSG(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("destination", c_char_p), ("flags", c_uint32), ("priority", c_uint16),
                ("timeout", c_int32), ("reserved", c_uint32), ("length", c_uint32),
                ("data", c_char_p)]


class KXNETREQUEST(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("sender", c_char_p), ("length", c_uint32), ("data", c_void_p)]


@ctypes.CFUNCTYPE(c_uint32, POINTER(KXNETREQUEST))
def receive(request):
    request = request.contents
    print(request.sender.decode(), "says", ctypes.string_at(request.data, request.length).decode())
    return 0


api = ctypes.CDLL(sys.argv[1])
instance, socket = c_uint32(), c_uint32()
print("initialize", api.KXNETINITIALIZE(byref(instance)), bool(instance.value))
if len(sys.argv) > 2:
    text = sys.argv[2].encode()
    api.KXNETOPENSOCKET(instance, b"python", receive, byref(socket))
    message = KXNETMSG(sys.argv[3].encode(), 0, 100, -1, 0, len(text), text)
    print("reply", api.KXNETSEND(instance, socket, byref(message)))
