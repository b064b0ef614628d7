// The least of a WebSocket client that a browser's remote protocol needs,
// since node has none built in: the opening handshake over HTTP, text
// messages out (masked, as a client must send them) and in (also in
// fragments), and the answers to a ping and to a close.
import { createHash, randomBytes } from "node:crypto";
import { createConnection } from "node:net";

const GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
const TEXT = 1;
const CLOSE = 8;
const PING = 9;
const PONG = 10;

// Resolves with {send(text), close(), onMessage(listener), closed} once the
// server has accepted the connection to ws://host:port/path.
export function connect(url) {
  const {hostname, port, pathname} = new URL(url);
  return new Promise(function (resolve, reject) {
    const socket = createConnection({host: hostname, port: Number(port)});
    const key = randomBytes(16).toString("base64");
    const listeners = [];
    let buffer = Buffer.alloc(0);
    let open = false;
    let fragments = [];
    let closedResolve;
    const closed = new Promise(function (r) { closedResolve = r; });

    function frame(opcode, payload) {
      const mask = randomBytes(4);
      const length = payload.length;
      const head = length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
                 : length < 65536 ? Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 0xff])
                 : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 127]), bigLength(length)]);
      const body = Buffer.alloc(length);
      for (let i = 0; i < length; ++i) {
        body[i] = payload[i] ^ mask[i & 3];
      }
      socket.write(Buffer.concat([head, mask, body]));
    }

    function bigLength(length) {
      const b = Buffer.alloc(8);
      b.writeBigUInt64BE(BigInt(length));
      return b;
    }

    // Takes every whole frame off the front of the buffer.
    function frames() {
      for (;;) {
        if (buffer.length < 2) {
          return;
        }
        const fin = (buffer[0] & 0x80) !== 0;
        const opcode = buffer[0] & 0x0f;
        const masked = (buffer[1] & 0x80) !== 0;
        let length = buffer[1] & 0x7f;
        let at = 2;
        if (length === 126) {
          if (buffer.length < 4) {
            return;
          }
          length = buffer.readUInt16BE(2);
          at = 4;
        } else if (length === 127) {
          if (buffer.length < 10) {
            return;
          }
          length = Number(buffer.readBigUInt64BE(2));
          at = 10;
        }
        const maskAt = at;
        if (masked) {
          at += 4;
        }
        if (buffer.length < at + length) {
          return;
        }
        let payload = Buffer.from(buffer.subarray(at, at + length));
        if (masked) {
          for (let i = 0; i < payload.length; ++i) {
            payload[i] ^= buffer[maskAt + (i & 3)];
          }
        }
        buffer = buffer.subarray(at + length);
        if (opcode === PING) {
          frame(PONG, payload);
        } else if (opcode === CLOSE) {
          frame(CLOSE, Buffer.alloc(0));
          socket.end();
        } else if (opcode === TEXT || opcode === 0) {
          fragments.push(payload);
          if (fin) {
            const text = Buffer.concat(fragments).toString("utf8");
            fragments = [];
            for (const listener of listeners) {
              listener(text);
            }
          }
        }
      }
    }

    socket.on("connect", function () {
      socket.write("GET " + pathname + " HTTP/1.1\r\nHost: " + hostname + ":" + port + "\r\nUpgrade: websocket\r\n" +
                   "Connection: Upgrade\r\nSec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
    });
    socket.on("data", function (chunk) {
      buffer = Buffer.concat([buffer, chunk]);
      if (!open) {
        const end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
          return;
        }
        const head = buffer.subarray(0, end).toString("latin1");
        buffer = buffer.subarray(end + 4);
        const accept = createHash("sha1").update(key + GUID).digest("base64");
        if (!/^HTTP\/1\.1 101/.test(head) || !head.toLowerCase().includes("sec-websocket-accept: " + accept.toLowerCase())) {
          reject(new Error("websocket: the server refused the connection: " + head.split("\r\n")[0]));
          socket.destroy();
          return;
        }
        open = true;
        resolve({
          send: function (text) { frame(TEXT, Buffer.from(text, "utf8")); },
          close: function () {
            frame(CLOSE, Buffer.alloc(0));
            socket.end();
          },
          onMessage: function (listener) { listeners.push(listener); },
          closed: closed,
        });
      }
      frames();
    });
    socket.on("error", function (e) {
      if (!open) {
        reject(e);
      }
      closedResolve();
    });
    socket.on("close", function () { closedResolve(); });
  });
}
