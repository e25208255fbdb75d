' RUN of another program ends this one at once, without the end prompt (a prompt
' would wait for a key, and the test would run into its time limit).
RUN "/bin/true"
PRINT "FAIL RUN came back"
ERROR 200
