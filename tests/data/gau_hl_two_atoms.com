%chk=run.chk.chk
%mem=2000MB
%nprocs=4
#P B3LYP/6-31G(d) iop(3/33=1,5/33=2) pop=full nosymm

two atoms

0 1
C     1.5000   -2.2500   10.0000
Cl   -0.1235    0.0000 1234.5679

tail line 1
tail line 2