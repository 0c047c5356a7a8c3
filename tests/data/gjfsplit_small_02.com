%chk=<dir>/run_02.chk
%mem=1024MB
%nprocs=12
#P b3lyp STO-3g iop(3/33=1,5/33=2) pop=full nosymm

<dir>/run_02

0 1
O     9.8000    8.8000    8.4000
H    10.5000    8.8000    8.4000


