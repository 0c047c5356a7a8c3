%chk=<dir>/mol_01.chk
%mem=1024MB
%nprocs=12
#P b3lyp STO-3g iop(3/33=1,5/33=2) pop=full nosymm

<dir>/mol_01

0 1
C     1.5000   -2.2500   10.0000
Cl   -0.1235    0.0000 1234.5679


