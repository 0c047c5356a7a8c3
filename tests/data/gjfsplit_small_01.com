%chk=<dir>/run_01.chk
%mem=1024MB
%nprocs=12
#P b3lyp STO-3g iop(3/33=1,5/33=2) pop=full nosymm

<dir>/run_01

0 1
O     0.2000    2.2000    3.6000
H    -0.5000    2.2000    3.6000


