' expect: Bad file mode
' A file that does not begin with the image marker 253 is refused.
BLOAD "/etc/passwd"
SYSTEM
