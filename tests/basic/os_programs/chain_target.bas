' Built from source by the CHAIN of chain_from_source, and started by it.
LOCATE 3, 1
PRINT "BUILT FROM SOURCE"
END
