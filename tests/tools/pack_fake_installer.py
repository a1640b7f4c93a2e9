#!/usr/bin/env python3
"""Packs files onto fake_installer.exe (see fake_installer.cpp).

   pack_fake_installer.py FAKE_INSTALLER OUT [NAME=FILE | !exit=CODE | !sleep=MS]...
"""
import struct
import sys

def main():
    fake, out, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
    data = open(fake, 'rb').read()
    first = len(data)
    for entry in entries:
        name, value = entry.split('=', 1)
        payload = value.encode() if name.startswith('!') else open(value, 'rb').read()
        raw = name.encode()
        data += struct.pack('<I', len(raw)) + raw + struct.pack('<Q', len(payload)) + payload
    data += struct.pack('<Q', first) + b'TKFAKEIN'
    open(out, 'wb').write(data)

if __name__ == '__main__':
    main()
