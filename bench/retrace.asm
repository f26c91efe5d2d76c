; retrace.asm — the peer that bench/live_cpu.sh runs in DOSBox: a small
; mode-13h program doing what the game's window does in play, at its least.
; It waits for the start of every vertical retrace and then redraws three
; small boxes (12 x 12 pixels each, in a colour that changes every refresh),
; so that the emulator has a few changed rectangles to show each refresh and
; nothing else. It never ends; the benchmark stops DOSBox.
;
; Assembled at benchmark time: nasm -f bin -o RETRACE.COM retrace.asm

        org 100h

        mov ax, 0013h           ; 320 x 200, 256 colours
        int 10h
        mov ax, 0A000h
        mov es, ax
        cld
        xor bl, bl              ; refreshes seen

frame:  mov dx, 03DAh           ; input status 1: bit 3 is the vertical retrace
.out:   in al, dx               ; let a retrace under way end first,
        test al, 8
        jnz .out
.in:    in al, dx               ; then wait for the next one to start
        test al, 8
        jz .in
        inc bl
        mov al, bl              ; colours 32..63: bright hues in the BIOS palette,
        and al, 31              ; never black, so the first refresh already shows
        add al, 32
        mov di, 20 * 320 + 20
        call box
        mov di, 90 * 320 + 150
        call box
        mov di, 170 * 320 + 290
        call box
        jmp frame

; A 12 x 12 box of colour AL with its top left corner at ES:DI.
box:    mov cx, 12
.row:   push cx
        mov cx, 12
        rep stosb
        add di, 320 - 12
        pop cx
        loop .row
        ret
