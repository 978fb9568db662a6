#!/usr/bin/env python3
"""Stores a 4-bit bitmap run-length encoded (BI_RLE4), pixel for pixel.

    python3 tools/rle4_bitmap.py IN.bmp OUT.bmp

The panel's pictures are 16-colour bitmaps; LoadBitmap takes them
RLE4-encoded as well, and so stored they take half the room in the
program. The encoding is checked by decoding it again before it is
written. IN must be an uncompressed bottom-up 4-bit bitmap; an already
encoded one is refused.
"""
import struct
import sys


def read_bmp(path):
    d=open(path,'rb').read()
    off=struct.unpack_from('<I',d,10)[0]
    hs,w,h,planes,bpp,comp=struct.unpack_from('<IiiHHI',d,14)
    if bpp != 4 or comp != 0 or h <= 0:
        sys.exit(f'{path}: not an uncompressed bottom-up 4-bit bitmap')
    row=((w*4+31)//32)*4
    rows=[]
    for y in range(h):
        r=d[off+y*row:off+y*row+row]; v=[]
        for b in r: v+=[b>>4,b&15]
        rows.append(v[:w])
    return d,off,w,h,rows
def encode_row(v):
    out=bytearray(); i=0; n=len(v); lit=[]
    def flush():
        nonlocal lit
        while lit:
            chunk=lit[:252]; lit=lit[252:]
            if len(chunk)<3:
                for p in chunk: out.extend([1,p<<4])
                continue
            out.extend([0,len(chunk)])
            bs=bytearray()
            for k in range(0,len(chunk),2):
                a=chunk[k]; b=chunk[k+1] if k+1<len(chunk) else 0
                bs.append(a<<4|b)
            if len(bs)%2: bs.append(0)
            out.extend(bs)
    while i<n:
        a=v[i]; b=v[i+1] if i+1<n else a
        j=i
        while j<n and j-i<255 and v[j]==(a if (j-i)%2==0 else b): j+=1
        if j-i>=4 or j==n:
            flush(); out.extend([j-i,a<<4|b]); i=j
        else:
            lit.append(v[i]); i+=1
    flush()
    return out
def decode(data,w,h):
    rows=[[0]*w for _ in range(h)]; x=y=0; i=0
    while True:
        c=data[i]; p=data[i+1]; i+=2
        if c>0:
            for k in range(c): rows[y][x]=(p>>4) if k%2==0 else (p&15); x+=1
        elif p==0: x=0; y+=1
        elif p==1: break
        elif p==2: raise Exception('delta')
        else:
            nb=(p+1)//2
            for k in range(p):
                b=data[i+k//2]; rows[y][x]=(b>>4) if k%2==0 else (b&15); x+=1
            i+=nb+(nb%2)
    return rows
if len(sys.argv) != 3:
    sys.exit(__doc__)
src,dst=sys.argv[1],sys.argv[2]
d,off,w,h,rows=read_bmp(src)
enc=bytearray()
for r in rows: enc+=encode_row(r)+bytes([0,0])
enc[-2:]=bytes([0,1])
assert decode(enc,w,h)==rows
hdr=bytearray(d[:off])
struct.pack_into('<I',hdr,30,2)            # BI_RLE4
struct.pack_into('<I',hdr,34,len(enc))     # biSizeImage
struct.pack_into('<I',hdr,2,len(hdr)+len(enc))
open(dst,'wb').write(bytes(hdr)+bytes(enc))
print(src,len(d),'->',len(hdr)+len(enc))
